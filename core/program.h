// What every area of the program reaches: the instance its resources come
// from (set first thing at start) and the logged-on task store's application
// object (connected and released by store/task_store.h; null outside).
#pragma once
#include <pimstore.h>
#include <windows.h>

extern HINSTANCE appInstance;
extern IPOutlookApp* taskStore;
