// Claims on window names across a shared device (user/remote/shared_device.h),
// which make "look for a window, and make it if it is not there" one step
// for every process of the device: a program that starts twice at the same
// instant must end up with one window, not two.
//
// A device-wide search (FindRemoteWindow) claims its class and title first:
// ClaimWindowName waits until no other process holds that claim, then takes
// it. A search that finds the window gives the claim up at once; one that
// finds nothing keeps it until this process makes a top-level window the
// search would find (WindowMade), until the thread that searched waits for
// input (it did not go on to make the window), or until the process ends.
// A claim is a lock on a file in the runtime folder, so the system gives
// it up with a process that dies.
//
// A process that has not joined a shared device has no one to race with:
// these calls then do nothing.
#pragma once
#include <windows.h>

namespace tivvel::user {

// The claim on this class and title (either may be null: any). While it
// waits, work sent to this thread is handled, so the holder's search of
// this process is answered. Taking it again in the holding process is
// free. False when it could not be had (not joined, no name, no lock file).
bool ClaimWindowName(LPCWSTR className, LPCWSTR windowName);
void GiveUpWindowName(LPCWSTR className, LPCWSTR windowName);

// A top-level window of this process now has this class and title: the
// claims it answers are given up.
void WindowMade(LPCWSTR className, LPCWSTR windowName);

// The calling thread is about to wait for input: the claims it holds are
// given up.
void GiveUpThreadClaims();

}  // namespace tivvel::user
