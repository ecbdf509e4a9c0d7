#pragma once

#include <QString>

// True when `text` is not an acceptable PLC address: four dotted decimal octets, no leading zero in the
// first one, no leading zero in the others unless the octet is zero, none above 255. An acceptable text
// goes to the socket unchanged.
bool IsWrongIP(const QString &text);
