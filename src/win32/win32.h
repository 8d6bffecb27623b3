// The whole window layer in one include.
#pragma once
#include "win32/application.h"
#include "win32/containers.h"
#include "win32/control.h"
#include "win32/directory_list.h"
#include "win32/drive_combo.h"
#include "win32/form.h"
#include "win32/graphic_controls.h"
#include "win32/handles.h"
#include "win32/message_dlg.h"
#include "win32/registry.h"
#include "win32/std_controls.h"
#include "win32/types.h"
