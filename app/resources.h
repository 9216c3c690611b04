#pragma once
// The program's resources: the dialog templates of device selection and the
// picture shown in it.
#include "os/win32/dialog.h"

const ModuleResources* App_GetResources();
