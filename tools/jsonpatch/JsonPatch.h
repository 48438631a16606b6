#pragma once
// JSON Patch (RFC 6902): a document changed by a list of operations ("add", "remove", "replace",
// "move", "copy", "test") whose "path" and "from" are JSON Pointers (RFC 6901). The local server's
// derived data files are its base files with a patch applied.
#include <string>
#include <string_view>

#include "platform/json/Json.h"

namespace jsonpatch {

// `document` with every operation of `patch` applied in order, written out with the document's
// own member order, two-space indentation and a final line break; or, when the texts are not JSON
// or one operation cannot be applied (a path that leads nowhere, a "test" that does not hold),
// why, naming the operation by its number from 1. A patch applies whole or not at all.
json::Result<std::string> apply(std::string_view document, std::string_view patch);

}
