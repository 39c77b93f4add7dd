#pragma once
// The page's sections are written when the operator changes them; a file that cannot be written
// is told, not passed over as if the change were stored.

#include "common/app_context.h"

void reportWriteFailure(AppContext &context);

// Writes one of the page's sections with its writer; a file that cannot be written is told.
template <class Section>
void writeSection(AppContext &context, const Section &section, bool (Section::*write)(ParameterFile &) const)
{
    if (!(section.*write)(context.params))
        reportWriteFailure(context);
}
