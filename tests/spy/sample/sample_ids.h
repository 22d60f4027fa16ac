// Resource and control ids of the sample program.
#pragma once
#define IDD_ADD 100
#define IDC_ADD_EDIT 101
#define IDC_LIST 200
#define IDC_ADD 201
#define IDC_ASK 202
