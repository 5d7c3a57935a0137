/* glimmer: a flat C interface over OpenCV.
 *
 * Every OpenCV object lives inside the library and crosses the interface as
 * an opaque handle, pointer-sized. A handle made by an export is freed only
 * by its family's destroy export (Mat_Xhui for matrices, Image_delete for
 * image headers). Value structures are passed by pointer.
 *
 * No export ever ends the calling process: whatever OpenCV rejects (an
 * empty input, a template larger than its image, a wrong type), a null
 * handle, an index outside a matrix, comes back as the export's empty value
 * (a handle to an empty matrix, a null pointer, 0, or no effect), and the
 * reason is kept for the calling thread (Glimmer_LastError) and written to
 * standard error the first time it occurs.
 */
#ifndef GLIMMER_H
#define GLIMMER_H

#ifdef __cplusplus
extern "C" {
#endif

#define GLIMMER_API __attribute__((visibility("default")))

/* Handles: each the address of an object the library made and alone
 * frees. A handle of one kind given where another is expected, a handle
 * already freed, or an address the library never gave out is refused like
 * a null handle. */
typedef void* MatHandle;          /* a matrix */
typedef void* MatArray;           /* an array of matrices; its first element's handle */
typedef void* ImageHeader;        /* an IplImage, laid out as OpenCV's */
typedef void* GlimmerArray;       /* an ImageHeader or a MatHandle, as the C interface takes both */
typedef void* VectorHandle;       /* a vector of the kind its family prefix names */
typedef void* IteratorHandle;     /* a position in a vector of 3-float elements */
typedef void* VideoCaptureHandle;
typedef void* VideoWriterHandle;
typedef void* CascadeHandle;      /* a cascade classifier */
typedef void* SvmHandle;          /* a support-vector machine */
typedef void* TrainDataHandle;    /* its training data */
typedef void* MemStorageHandle;   /* a store of sequences, freed or emptied as one */
typedef void* SeqHandle;          /* a sequence of rectangles in a store */

/* Value structures, passed by pointer. A pointer to the caller's own
 * memory is as good as a handle of the value-structure family, except for
 * that family's own exports, which take its handles only. */
typedef struct GlimmerPoint { int x, y; } GlimmerPoint;
typedef struct GlimmerPoint2f { float x, y; } GlimmerPoint2f;
typedef struct GlimmerSize { int width, height; } GlimmerSize;
typedef struct GlimmerRect { int x, y, width, height; } GlimmerRect;
typedef struct GlimmerScalar { double val[4]; } GlimmerScalar;
typedef struct GlimmerVec3b { unsigned char b, g, r; } GlimmerVec3b;
typedef struct GlimmerRotatedRect { float center_x, center_y, width, height, angle; } GlimmerRotatedRect;
/* OpenCV's CvFont, field for field. */
typedef struct GlimmerFont {
  const char* name;
  GlimmerScalar colour;
  int font_face;
  const int* ascii;
  const int* greek;
  const int* cyrillic;
  float horizontal_scale, vertical_scale;
  float shear;
  int thickness;
  float dx;
  int line_type;
} GlimmerFont;

/* Callbacks. The encoded image of HCtuxiang and HeChengTuXiang, lent for
 * the length of the call; a message the library has for its user (text,
 * caption); mouse events of a viewer window; a trackbar's new position. */
typedef void (*GlimmerResultCallback)(int length, const unsigned char* bytes);
typedef void (*GlimmerMessageCallback)(const char* text, const char* caption);
typedef void (*GlimmerMouseCallback)(int event, int x, int y, int flags, void* user_data);
typedef void (*GlimmerTrackbarCallback)(int position);

/* Every export, by family: made from src/bridge/exports.list. */
#include "glimmer_exports.h"

#ifdef __cplusplus
}
#endif

#endif /* GLIMMER_H */
