// HTTP request settings that need more than a field.
#include "kite/Http.h"

#include "kite/Log.h"

namespace kite {

void HttpRequest::setRequestType(Type type) {
  if (type != Type::Get)
    log("http: request type %d for %s refused: only GET is supported", static_cast<int>(type),
        url_.c_str());
}

}  // namespace kite
