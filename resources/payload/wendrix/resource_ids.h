// Resource numbers shared by the program and its resource script.
#pragma once

// The first icon, the one the shell shows as icon number 0 of the file.
#define IDI_WENDRIX 1
