// COM and OLE automation: interfaces, HRESULTs, BSTR and OLE dates.
#pragma once
#include "wintypes.h"

#define S_OK          ((HRESULT)0)
#define S_FALSE       ((HRESULT)1)
#define E_NOTIMPL     ((HRESULT)0x80004001L)
#define E_NOINTERFACE ((HRESULT)0x80004002L)
#define E_POINTER     ((HRESULT)0x80004003L)
#define E_ABORT       ((HRESULT)0x80004004L)
#define E_FAIL        ((HRESULT)0x80004005L)
#define E_UNEXPECTED  ((HRESULT)0x8000FFFFL)
#define E_ACCESSDENIED ((HRESULT)0x80070005L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define E_INVALIDARG  ((HRESULT)0x80070057L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define REGDB_E_CLASSNOTREG   ((HRESULT)0x80040154L)
#define CO_E_NOTINITIALIZED   ((HRESULT)0x800401F0L)
#define RPC_E_CHANGED_MODE    ((HRESULT)0x80010106L)
#define STG_E_MEDIUMFULL      ((HRESULT)0x80030070L)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define HRESULT_FROM_WIN32(x) \
  ((HRESULT)(x) <= 0 ? ((HRESULT)(x)) : ((HRESULT)(((x) & 0x0000FFFF) | (7 << 16) | 0x80000000)))

#define COINIT_MULTITHREADED     0x0
#define COINIT_APARTMENTTHREADED 0x2
#define CLSCTX_INPROC_SERVER     0x1
#define CLSCTX_INPROC_HANDLER    0x2
#define CLSCTX_LOCAL_SERVER      0x4
#define CLSCTX_ALL               0x7

struct IUnknown {
  virtual HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) = 0;
  virtual ULONG STDMETHODCALLTYPE AddRef() = 0;
  virtual ULONG STDMETHODCALLTYPE Release() = 0;
  virtual ~IUnknown() = default;
};
// Automation objects of the device are reached through their own interfaces;
// IDispatch only names them.
struct IDispatch : IUnknown {};

extern const IID IID_IUnknown;
extern const IID IID_IDispatch;

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize(void);
HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid, LPVOID* object);

// A BSTR points at its first unit; a 32-bit byte length stands before it and
// a terminator after it. A null BSTR is the empty string.
typedef WCHAR* BSTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)
BSTR SysAllocString(LPCWSTR text);
BSTR SysAllocStringLen(LPCWSTR text, UINT length);
void SysFreeString(BSTR text);
UINT SysStringLen(BSTR text);

// OLE automation date: days since 30 December 1899, the fraction the time of day.
typedef double DATE;
int SystemTimeToVariantTime(LPSYSTEMTIME time, DATE* date);   // nonzero on success
int VariantTimeToSystemTime(DATE date, LPSYSTEMTIME time);
