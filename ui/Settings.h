#pragma once

#include <QString>

// The key the main dialog's field holds at opening: the setting DefaultKey of
// the user's configuration (INI file Tarnwell/Quorvel.ini under the XDG
// configuration folder), "brisonet" when it is absent. Never written.
QString ReadDefaultKey();
