#pragma once

#include <QString>

// The version label of the settings page: the last two numbers of the build's four-part version
// ("1.2.3.4" shows "3.4"). A build without a version shows nothing.
QString VersionText();

// The same rule for any version text; anything that is not four numbers gives an empty text.
QString versionTextOf(const QString &fourPartVersion);
