// Temporary body of the download, which later work fills in. It returns
// kNotBuiltIn without a transfer, so the library links and callers get a
// failure code. Move it out of this file when it is implemented.
#include "CKXObject.h"

namespace kxHttp {

} // namespace kxHttp
