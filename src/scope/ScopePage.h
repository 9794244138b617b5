#pragma once

#include "app/PageRegistry.h"

// The oscilloscope's entry for the main window: opened by "actionScope",
// one page that lives on while its sub-window is closed, so a recording
// survives closing and reopening the window.
PageRegistration scopePage();
