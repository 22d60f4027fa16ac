/* The program's resource, control and command ids. Plain #defines: the
 * resource scripts include this file too. */
#ifndef TIVVEL_IDS_H
#define TIVVEL_IDS_H

/* Strings */
#define IDS_TITLE           1
#define IDS_CLASS           3
#define IDS_TOOLS           104

/* Images, the menu bar, menus, accelerators */
#define IDI_TIVVEL          101
#define IDB_BUTTONS         108
/* The same number as IDM_TOOLS. Resources are looked up by type and id together, so the two can
   share 102 only while they are resources of different types. */
#define IDR_MENUBAR         102
#define IDM_TOOLS           102
#define IDM_CONTEXT         134
/* Also the number of IDS_CLASS; strings and accelerator tables are separate resource types, so
   they do not clash. */
#define IDA_KEYS            3

/* Controls of the main window */
#define IDC_TASKLIST        4
#define IDC_STATUSBAR       105

/* Dialogs and their controls */
#define IDD_CATEGORIES      112
#define IDC_CATEGORYLIST    1001
#define IDD_FILTER          130
#define IDC_FILTERTEXT      1003
#define IDC_CLEAR           1007
#define IDD_RENAME          131
#define IDC_RENAMETEXT      1004
#define IDD_QUICKINSERT     136
/* IDC_ACTIVETASKS is 1012 as well. A control id has to be unique only within its own dialog, so
   the two must not end up in the same one. */
#define IDC_QUICKTEXT       1012
#define IDD_ABOUT           103
#define IDD_STATS           135
#define IDC_TOTALTASKS      1008
#define IDC_LISTEDTASKS     1009
#define IDC_HIGHPRIORITY    1010
#define IDC_CATEGORYCOUNT   1011
#define IDC_ACTIVETASKS     1012

/* Commands */
#define IDM_TOOLSBUTTON     40001
#define IDM_ABOUT           40003
#define IDM_EXIT            40004
#define IDM_NEW             40005
#define IDM_DELETE          40006
#define IDM_CATEGORIES      40010
#define IDM_RAISE           40011
#define IDM_LOWER           40012
#define IDM_OPEN            40013
#define IDM_COMPLETE        40014
#define IDM_DELETELISTED    40016
#define IDM_HOMEPAGE        40017
#define IDM_FILTER          40018
#define IDM_RENAME          40019
#define IDM_NEXTSTATUS      40020
#define IDM_NEXTDATE        40021
#define IDM_MOVE            40023
#define IDM_NEXTCATEGORY    40024
#define IDM_PREVCATEGORY    40025
/* The three status ids follow the order of StatusActive, StatusCompleted and StatusAll: 40032 -
   40030 = 2, which is StatusAll. Keep them consecutive and in this order. */
#define IDM_STATUSACTIVE    40030
#define IDM_STATUSCOMPLETED 40031
#define IDM_STATUSALL       40032
/* The date ids likewise follow DateCurrent, DateFuture and DateAll, so 40034 - 40033 = 1 is
   DateFuture. */
#define IDM_DATECURRENT     40033
#define IDM_DATEFUTURE      40034
#define IDM_DATEALL         40035
#define IDM_STATS           40037
#define IDM_SHOWALL         40038

#endif
