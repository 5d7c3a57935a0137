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

typedef void* MatHandle;
typedef void* ImageHeader; /* an IplImage */

typedef struct GlimmerPoint { int x, y; } GlimmerPoint;
typedef struct GlimmerSize { int width, height; } GlimmerSize;
typedef struct GlimmerRect { int x, y, width, height; } GlimmerRect;
typedef struct GlimmerScalar { double val[4]; } GlimmerScalar;
typedef struct GlimmerVec3b { unsigned char b, g, r; } GlimmerVec3b;

/* The reason the calling thread's last export failed; "" when none has. */
GLIMMER_API const char* Glimmer_LastError(void);

/* Free functions. */
GLIMMER_API MatHandle OCV_imread(const char* filename, int flags);
GLIMMER_API void OCV_matchTemplate(MatHandle image, MatHandle templ, MatHandle result, int method);
GLIMMER_API void OCV_minMaxLoc(MatHandle m, double* min_value, double* max_value, GlimmerPoint* min_location,
                               GlimmerPoint* max_location);
GLIMMER_API MatHandle OCV_cvarrToMat(ImageHeader header);
GLIMMER_API ImageHeader OCV_jzztxzz(MatHandle m);
GLIMMER_API ImageHeader OCV_jzztx(MatHandle m);

/* Image headers. */
GLIMMER_API void Image_delete(ImageHeader header);

/* Matrices. */
GLIMMER_API MatHandle Mat_CJian(void);
GLIMMER_API MatHandle Mat_CJian1(int rows, int cols, int type);
GLIMMER_API MatHandle Mat_CJian2(int rows, int cols, int type, const GlimmerScalar* scalar);
GLIMMER_API void Mat_Xhui(MatHandle m);
GLIMMER_API int Mat_rows(MatHandle m);
GLIMMER_API int Mat_cols(MatHandle m);
GLIMMER_API void Mat_clone(MatHandle source, MatHandle destination);
GLIMMER_API MatHandle Mat_clone1(MatHandle source);
GLIMMER_API void Mat_fuzhi(MatHandle destination, MatHandle source);
GLIMMER_API void Mat_copyTo(MatHandle source, MatHandle destination);
GLIMMER_API void Mat_copyTo1(MatHandle source, MatHandle destination, MatHandle mask);
GLIMMER_API void Mat_convertTo(MatHandle source, MatHandle destination, int type, double scale, double offset);
GLIMMER_API void Mat_create(MatHandle m, const GlimmerSize* size, int type);
GLIMMER_API int Mat_empty(MatHandle m);
GLIMMER_API int Mat_size(MatHandle m, GlimmerSize* size);
GLIMMER_API int Mat_type(MatHandle m);
GLIMMER_API int Mat_depth(MatHandle m);
GLIMMER_API int Mat_channels(MatHandle m);
GLIMMER_API unsigned char* Mat_data(MatHandle m);
GLIMMER_API unsigned char* Mat_Qhsdz(MatHandle m, int row);
GLIMMER_API int Mat_GetChar(MatHandle m, int row, int index);
GLIMMER_API int Mat_at1(MatHandle m, int row, int index);
GLIMMER_API int Mat_SetChar(MatHandle m, int row, int index, int value);
GLIMMER_API void Mat_at3(MatHandle m, int row, int column, GlimmerVec3b* value);
GLIMMER_API void Mat_SetAt3(MatHandle m, int row, int column, const GlimmerVec3b* value);
GLIMMER_API void Mat_at4(MatHandle m, int row, int column, int* value);
GLIMMER_API int Mat_at2(MatHandle m, int row, int column, int value);
GLIMMER_API void Mat_setTo(MatHandle m, int value);
GLIMMER_API void Mat_setTo1(MatHandle m, double first, double second, double third);
GLIMMER_API void Mat_Scalar_all(MatHandle m, double value);
GLIMMER_API void Mat_Zshuju(MatHandle m, const unsigned char* bytes, int width, int height);
GLIMMER_API void Mat_Zshuju2(MatHandle m, unsigned char* bytes, int width, int height, int depth, int channels);
GLIMMER_API void Mat_jqqy1(MatHandle source, const GlimmerRect* rect, MatHandle destination);
GLIMMER_API void Mat_jqqy2(MatHandle source, const GlimmerPoint* a, const GlimmerPoint* b, MatHandle destination);
GLIMMER_API MatHandle Mat_jqqy3(MatHandle source, const GlimmerPoint* a, const GlimmerPoint* b);
GLIMMER_API MatHandle Mat_qjqy(MatHandle source, const GlimmerRect* rect);
GLIMMER_API void Mat_fzzdqy(MatHandle source, const GlimmerRect* rect, MatHandle destination);
GLIMMER_API void Mat_push_back(MatHandle m, MatHandle other);
GLIMMER_API int Mat_imwrite(MatHandle m, const char* filename);
GLIMMER_API void Mat_reshape(MatHandle m, int channels, int rows);
GLIMMER_API unsigned char* MatToByte(MatHandle m, int* length);
GLIMMER_API unsigned char* Mat_QCtupian(MatHandle m, unsigned char* buffer, int* length);

#ifdef __cplusplus
}
#endif

#endif /* GLIMMER_H */
