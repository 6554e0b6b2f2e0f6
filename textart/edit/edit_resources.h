// The resources of QV.RES that the editing commands ask for.
#pragma once

#include "foundation/resources/resource_use.h"
#include "textart/dialogs/shape_dialogs.h"

inline constexpr ResourceUse kCreatePrompt = stringResource(1101);
inline constexpr ResourceUse kCreateListFull = stringResource(1102);
inline constexpr ResourceUse kEditResources[] = {kCreatePrompt, kCreateListFull, kSidesDialog, kSweepDialog,
                                                 kDirectionDialog};
