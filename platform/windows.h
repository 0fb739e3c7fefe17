// Everything a program of this system uses from the platform layer.
#pragma once

#include "gdi/gdi.h"
#include "kernel/kernel.h"
#include "shell/shell.h"
#include "user/commdlg.h"
#include "user/resources.h"
#include "user/user.h"
#include "win/types.h"
