/* Resource ids of the dialog tests' script (read by llvm-rc and C++). */
#ifndef DIALOG_IDS_H
#define DIALOG_IDS_H

/* Gives the dialog script and the tests one set of numbers for the same dialogs and controls; they
   are plain macros because the resource compiler reads the file too and knows no C++ constants. */
#define IDD_FILTER      130
#define IDD_RENAME      131
#define IDD_CATEGORIES  112
#define IDD_NOTES       140
#define IDD_PLACED      141
#define IDD_BADCLASS    142
#define IDR_CUT_DIALOG  150

#define IDC_FILTER_EDIT 1003
#define IDC_RENAME_EDIT 1004
#define IDC_CLEAR       1007
#define IDC_CATEGORIES  1001
#define IDC_NOTES_EDIT  1020

#define IDM_CONTEXT     134
#define IDM_COMPLETE    40014
#define IDM_PRIORITY_UP 40011
#define IDM_OPEN        40013
#define IDM_ACTIVE      40030
#define IDM_COMPLETED   40031
#define IDM_CURRENT     40033
#define IDM_FUTURE      40034

#endif
