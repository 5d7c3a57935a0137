# Client code for Wayland protocols, made by wayland-scanner at build time.
#
#   quillon_wayland_protocol(TARGET XML)
#
# compiles the protocol's glue into TARGET and puts its header on TARGET's
# include path: foo-unstable-v1.xml gives "foo-unstable-v1-client-protocol.h".
# The glue defines the protocol's interface objects, so targets that end up
# linked into one program must not each carry the same protocol: give it to
# one library they share.
#
# QUILLON_WAYLAND_SCANNER is empty when wayland-scanner is not installed, and
# QUILLON_WAYLAND_PROTOCOLS_DIR is where the system's protocol XMLs are
# (stable/xdg-shell/xdg-shell.xml ...), empty without wayland-protocols.

find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_get_variable(QUILLON_WAYLAND_SCANNER wayland-scanner wayland_scanner)
  pkg_get_variable(QUILLON_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
endif()
if(QUILLON_WAYLAND_SCANNER)
  # The glue is C.
  enable_language(C)
endif()

function(quillon_wayland_protocol target xml)
  if(NOT QUILLON_WAYLAND_SCANNER)
    message(FATAL_ERROR "wayland-scanner is needed to build ${target}")
  endif()
  get_filename_component(name ${xml} NAME_WE)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}-wayland)
  add_custom_command(OUTPUT ${dir}/${name}-client-protocol.h
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     COMMAND ${QUILLON_WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client-protocol.h
                     DEPENDS ${xml} VERBATIM)
  add_custom_command(OUTPUT ${dir}/${name}-protocol.c
                     COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
                     COMMAND ${QUILLON_WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
                     DEPENDS ${xml} VERBATIM)
  target_sources(${target} PRIVATE ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c)
  target_include_directories(${target} PRIVATE ${dir})
endfunction()
