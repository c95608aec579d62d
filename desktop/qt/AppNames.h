#pragma once

#include "desktop/AppNames.h"

#include <QString>

// The names from the executable (desktop/AppNames.h) for a path of this
// system, on which only "/" separates folders.
AppNames DeriveAppNames(const QString& executablePath);
