/*
 * Defines the two process-wide handles, both null until they are set.
 */
#include "core/program.h"

HINSTANCE appInstance;
IPOutlookApp* taskStore;
