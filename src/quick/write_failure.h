#pragma once
// The page's sections are written when the operator changes them; a file that cannot be written
// is told, not passed over as if the change were stored.

struct AppContext;

void reportWriteFailure(AppContext &context);
