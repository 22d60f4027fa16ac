/*
 * Maps opaque handle values to the drawing objects behind them. One registry holds all the objects
 * in a variant, and both the platform functions and the API calls go through it, converting
 * handles to numbers and back and naming the kind they expect. Stock objects, system brushes and
 * font handles are made at first request and then remembered. The registry's mutex guards its
 * tables, but not the use of an object after its pointer has been returned.
 */
#include "gdi/objects.h"

#include <map>
#include <mutex>
#include <variant>

#include "gdi/dialog_font.h"
#include "gdi/look.h"

namespace tivvel::gdi {

namespace {

struct Brush {
  std::optional<COLORREF> color;  // nullopt: hollow
};
struct Pen {
  std::optional<COLORREF> color;
};
struct FontRef {
  const Font* font;
};
struct Bitmap {
  Image image;
};
struct Icon {
  Image image;
};
struct DeviceContext {
  Canvas canvas;
};
using Object = std::variant<Brush, Pen, FontRef, Bitmap, Icon, DeviceContext>;

struct Entry {
  Object object;
  // Remove reports success for such an entry but leaves it in place.
  bool permanent;
};

// Handle values start far above the COLOR_ index + 1 brushes and step by 8,
// and are never handed out twice.
constexpr uintptr_t kFirstHandle = 0x10000;
constexpr uintptr_t kHandleStep = 8;

// SYSTEM_FONT is the highest index served, so it sizes the table of stock handles.
constexpr int kStockCount = SYSTEM_FONT + 1;

// Public methods take the mutex, which is not recursive. Those that create an object while holding
// it must therefore call AddLocked, not Add.
class Registry {
 public:
  static Registry& Get() {
    static Registry registry;
    return registry;
  }

  uintptr_t Add(Object object, bool permanent) {
    std::lock_guard lock(mutex_);
    return AddLocked(std::move(object), permanent);
  }

  // The object of a handle if it is of kind T.
  template <typename T>
  T* Find(const void* handle) {
    // The lock ends with the call, yet the pointer stays good while other handles come and go,
    // because map nodes do not move. A handle of another kind gives nullptr, through get_if.
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<uintptr_t>(handle));
    return it == entries_.end() ? nullptr : std::get_if<T>(&it->second.object);
  }

  // Deletes a non-permanent object of kind T. The result says whether the
  // handle named an object of that kind (permanent ones count, and stay).
  template <typename... T>
  bool Remove(const void* handle) {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(reinterpret_cast<uintptr_t>(handle));
    // True if the object is of any of the listed kinds; DeleteObject lists four.
    if (it == entries_.end() || !(std::holds_alternative<T>(it->second.object) || ...)) return false;
    if (!it->second.permanent) entries_.erase(it);
    return true;
  }

  HGDIOBJ Stock(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= kStockCount) return nullptr;
    // 0 marks a handle not made yet; real ones start at kFirstHandle, so none is 0.
    if (stock_[index] == 0) {
      std::optional<Object> object;
      switch (index) {
        case WHITE_BRUSH: object = Brush{RGB(255, 255, 255)}; break;
        case LTGRAY_BRUSH: object = Brush{RGB(192, 192, 192)}; break;
        case GRAY_BRUSH: object = Brush{RGB(128, 128, 128)}; break;
        case DKGRAY_BRUSH: object = Brush{RGB(64, 64, 64)}; break;
        case BLACK_BRUSH: object = Brush{RGB(0, 0, 0)}; break;
        case NULL_BRUSH: object = Brush{std::nullopt}; break;
        case WHITE_PEN: object = Pen{RGB(255, 255, 255)}; break;
        case BLACK_PEN: object = Pen{RGB(0, 0, 0)}; break;
        case NULL_PEN: object = Pen{std::nullopt}; break;
        case SYSTEM_FONT:
          // Runs with the mutex held, so DialogFont must not call back into this registry. Without
          // a font nothing is stored, and a later call tries again.
          if (const Font* font = DialogFont()) object = FontRef{font};
          break;
        default: break;
      }
      if (!object) return nullptr;
      stock_[index] = AddLocked(std::move(*object), true);
    }
    return reinterpret_cast<HGDIOBJ>(stock_[index]);
  }

  HBRUSH SystemBrush(int index) {
    std::lock_guard lock(mutex_);
    if (index < 0 || index >= look::kSystemColorCount) return nullptr;
    if (systemBrushes_[index] == 0)
      systemBrushes_[index] = AddLocked(Brush{look::kSystemColors[index]}, true);
    return reinterpret_cast<HBRUSH>(systemBrushes_[index]);
  }

  HFONT FontHandle(const Font& font) {
    std::lock_guard lock(mutex_);
    // A new font gets a 0 here, replaced just below. The key is the font's address and the entry
    // keeps that pointer, so the font must outlive its handle; those from GetFont last until the
    // process ends.
    uintptr_t& handle = fontHandles_[&font];
    if (handle == 0) handle = AddLocked(FontRef{&font}, true);
    return reinterpret_cast<HFONT>(handle);
  }

 private:
  // Needs mutex_ held. The first handle is 0x10000, the next 0x10008; next_ never goes back, so a
  // stale handle cannot name a newer object.
  uintptr_t AddLocked(Object object, bool permanent) {
    const uintptr_t handle = next_;
    next_ += kHandleStep;
    entries_.emplace(handle, Entry{std::move(object), permanent});
    return handle;
  }

  std::mutex mutex_;
  std::map<uintptr_t, Entry> entries_;
  uintptr_t next_ = kFirstHandle;
  uintptr_t stock_[kStockCount] = {};
  uintptr_t systemBrushes_[look::kSystemColorCount] = {};
  std::map<const Font*, uintptr_t> fontHandles_;
};

// The device also accepts a colour index flagged with this bit.
constexpr int kSysColorIndexFlag = 0x40000000;

std::optional<COLORREF> SystemColor(int index) {
  // Index 0x40000005 becomes 5, COLOR_WINDOW. A negative index stays negative and is refused
  // below.
  index &= ~kSysColorIndexFlag;
  if (index < 0 || index >= look::kSystemColorCount) return std::nullopt;
  return look::kSystemColors[index];
}

}  // namespace

HDC CreateWindowDC(const Canvas& canvas) {
  return reinterpret_cast<HDC>(Registry::Get().Add(DeviceContext{canvas}, false));
}

BOOL ReleaseWindowDC(HDC dc) { return Registry::Get().Remove<DeviceContext>(dc) ? TRUE : FALSE; }

Canvas* CanvasOf(HDC dc) {
  DeviceContext* context = Registry::Get().Find<DeviceContext>(dc);
  return context ? &context->canvas : nullptr;
}

std::optional<COLORREF> BrushColor(HBRUSH brush) {
  const auto value = reinterpret_cast<uintptr_t>(brush);
  // A value of 6 means index 5, COLOR_WINDOW. Such small values cannot clash with registry
  // handles.
  if (value >= 1 && value <= static_cast<uintptr_t>(look::kSystemColorCount))
    return SystemColor(static_cast<int>(value) - 1);
  const Brush* b = Registry::Get().Find<Brush>(brush);
  return b ? b->color : std::nullopt;
}

HFONT FontHandle(const Font& font) { return Registry::Get().FontHandle(font); }

const Font* FontOf(HGDIOBJ font) {
  const FontRef* ref = Registry::Get().Find<FontRef>(font);
  return ref ? ref->font : nullptr;
}

HBITMAP CreateBitmapObject(Image image) {
  return reinterpret_cast<HBITMAP>(Registry::Get().Add(Bitmap{std::move(image)}, false));
}

const Image* BitmapOf(HBITMAP bitmap) {
  const Bitmap* b = Registry::Get().Find<Bitmap>(bitmap);
  return b ? &b->image : nullptr;
}

HICON CreateIconObject(Image image) {
  return reinterpret_cast<HICON>(Registry::Get().Add(Icon{std::move(image)}, false));
}

const Image* IconOf(HICON icon) {
  const Icon* i = Registry::Get().Find<Icon>(icon);
  return i ? &i->image : nullptr;
}

}  // namespace tivvel::gdi

// ---- the API ------------------------------------------------------------------

HGDIOBJ GetStockObject(int object) { return tivvel::gdi::Registry::Get().Stock(object); }

// The top byte is dropped, so 0x02123456 is kept as 0x00123456.
HBRUSH CreateSolidBrush(COLORREF color) {
  return reinterpret_cast<HBRUSH>(tivvel::gdi::Registry::Get().Add(tivvel::gdi::Brush{color & 0x00ffffffu}, false));
}

// Icons and device contexts are not listed, so their handles give FALSE and stay alive. A
// permanent object gives TRUE and stays too.
BOOL DeleteObject(HGDIOBJ object) {
  return tivvel::gdi::Registry::Get().Remove<tivvel::gdi::Brush, tivvel::gdi::Pen, tivvel::gdi::FontRef, tivvel::gdi::Bitmap>(object) ? TRUE
                                                                                              : FALSE;
}

BOOL DestroyIcon(HICON icon) { return tivvel::gdi::Registry::Get().Remove<tivvel::gdi::Icon>(icon) ? TRUE : FALSE; }

// An index out of range gives 0, the same value as black.
DWORD GetSysColor(int index) { return tivvel::gdi::SystemColor(index).value_or(0); }

HBRUSH GetSysColorBrush(int index) {
  // The flag is cleared here because SystemBrush checks the bare index against the table.
  return tivvel::gdi::Registry::Get().SystemBrush(index & ~tivvel::gdi::kSysColorIndexFlag);
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
  tivvel::gdi::Canvas* canvas = tivvel::gdi::CanvasOf(dc);
  if (canvas == nullptr || rect == nullptr) return 0;
  const uintptr_t value = reinterpret_cast<uintptr_t>(brush);
  // BrushColor gives nullopt for both a hollow and an unknown brush, so the handle is checked
  // separately: hollow paints nothing and returns 1, unknown returns 0.
  const bool known = (value >= 1 && value <= static_cast<uintptr_t>(tivvel::gdi::look::kSystemColorCount)) ||
                     tivvel::gdi::Registry::Get().Find<tivvel::gdi::Brush>(brush) != nullptr;
  if (!known) return 0;
  if (const auto color = tivvel::gdi::BrushColor(brush)) canvas->FillRect(*rect, *color);
  return 1;
}
