// Dates as the store gives them (OLE automation dates: days since
// 30 December 1899, the fraction the time of day) and the one place that
// decides how a date compares with today.
//
// A date counts by its day: a start date of today is current, not future,
// and a due date of today is not overdue yet.
#pragma once
#include <objbase.h>

// The store's date for a task that has no such date: 1 January 4501.
const DATE NoDate = 949998.0;

// The local date at 00:00:00.000.
DATE ComputeToday();

// True when date falls on a day after today (a start date in the future).
bool LiesAfterToday(DATE date, DATE today);

// True when date falls on a day before today (an overdue due date).
bool LiesBeforeToday(DATE date, DATE today);
