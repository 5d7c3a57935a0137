#pragma once

// The entry points of libquillon_tesseract.so, the one part of the program
// that links Tesseract (and, through it, some forty libraries): the program
// loads it the first time a library reads text with Tesseract, so starting
// without one costs nothing. A plain C interface, in the module's own words.

#include <cstdint>

extern "C" {

// An engine for the language (Tesseract's name, "eng+chi_sim" say), page
// segmentation mode and characters it may read (all when empty); null when
// the language's data is not installed.
void* quillon_tesseract_open(const char* language, int page_mode, const char* whitelist);
void quillon_tesseract_close(void* engine);
// The text read in an 8-bit grey image, UTF-8 as Tesseract gives it; null
// when there is none. Freed with quillon_tesseract_free_text.
char* quillon_tesseract_read(void* engine, const uint8_t* grey, int width, int height);
void quillon_tesseract_free_text(char* text);
// The installed languages, one a line; freed with quillon_tesseract_free_text.
char* quillon_tesseract_languages();
}
