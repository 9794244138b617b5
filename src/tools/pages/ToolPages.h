#pragma once

#include "app/PageRegistry.h"

// The pages of the parameter tools, as the main window registers them.
PageRegistration transferSettingsPage();
PageRegistration dcfConverterPage();
PageRegistration dcfAboutPage();
PageRegistration changeDatPage();
