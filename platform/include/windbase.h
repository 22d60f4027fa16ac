// The object store: object ids, database information, change messages.
#pragma once
#include "winuser.h"

typedef DWORD CEOID;
typedef CEOID* PCEOID;

// Posted to a window logged on to the task store (wParam: record oid,
// lParam: the oid of its database).
#define DB_CEOID_CREATED            (WM_USER + 1)
#define DB_CEOID_DATABASE_DELETED   (WM_USER + 2)
#define DB_CEOID_RECORD_DELETED     (WM_USER + 3)
#define DB_CEOID_FILE_DELETED       (WM_USER + 4)
#define DB_CEOID_DIRECTORY_DELETED  (WM_USER + 5)
#define DB_CEOID_CHANGED            (WM_USER + 6)

#define OBJTYPE_INVALID   0
#define OBJTYPE_FILE      1
#define OBJTYPE_DIRECTORY 2
#define OBJTYPE_DATABASE  3
#define OBJTYPE_RECORD    4

#define CEDB_MAXDBASENAMELEN 32
typedef struct _CEDBASEINFO {
  DWORD dwFlags;
  WCHAR szDbaseName[CEDB_MAXDBASENAMELEN];
  DWORD dwDbaseType;
  WORD wNumRecords;
  WORD wNumSortOrder;
  DWORD dwSize;
  FILETIME ftLastModified;
} CEDBASEINFO;
typedef struct _CERECORDINFO {
  CEOID oidParent;   // the database holding the record
} CERECORDINFO;
typedef struct _CEOIDINFO {
  WORD wObjType;
  WORD wPad;
  union {
    CEDBASEINFO infDatabase;
    CERECORDINFO infRecord;
  };
} CEOIDINFO, *PCEOIDINFO;
// Describes an object of the device's store; FALSE for an unknown oid.
BOOL CeOidGetInfo(CEOID oid, CEOIDINFO* info);
