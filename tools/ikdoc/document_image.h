// A document image written through the working copy and commit, and any document read back in place.
#pragma once

#include <string>

#include "tools/ikdoc/description.h"

namespace ikdoc {

// The default style table (resource 2 of the current resource file).
Bytes defaultStyleTable();

// Writes the document at `dosPath` (replacing a file there by the commit). 0, or the failing status
// (a commit error comes with getCommitError); `problem` says what failed.
int writeDocumentImage(const DocumentImage& document, const std::string& dosPath, std::string& problem);
// Reads the document at `dosPath` in place, as the print manager does. 0 or the reader's status.
int readDocumentImage(const std::string& dosPath, DocumentImage& document);

}  // namespace ikdoc
