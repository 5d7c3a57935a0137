// The Image_ family: C image headers.

#include <opencv2/core/types_c.h>

#include "bridge/guard.h"

extern "C" {

GLIMMER_API void Image_delete(ImageHeader header) { delete static_cast<IplImage*>(header); }

}  // extern "C"
