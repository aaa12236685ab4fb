// Page 0: the database header.
#pragma once

#include "jet/bytes.h"

namespace vexo::jet {

// The header page of a new database without password, created at the given
// OLE automation date.
Bytes BuildHeaderPage(double createdOleDate);

// The page starts as the header of a Jet 4.0 database does.
bool IsJet4Header(const unsigned char* page);

}  // namespace vexo::jet
