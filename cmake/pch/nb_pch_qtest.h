// Precompiled for the Qt Test programs: the widget set and Qt Test (its own headers, not the
// umbrella header, which brings every Qt Core header and makes the result too large for GCC
// to map back in).
#pragma once
#include "nb_pch_widgets.h"

#include <QSignalSpy>
#include <QTest>
