// The screen scale, through the functions Windows 10 added (1607) where the system has them.
#include "win32/screen_scale.h"

namespace win32 {
namespace {

// The function of that name in user32, or none on a system without it.
template <typename TFunction>
TFunction* UserFunction(const char* name)
{
    // GetModuleHandleW adds no reference to user32, so there is nothing to free afterwards.
    const FARPROC found = GetProcAddress(GetModuleHandleW(L"user32.dll"), name);
    // The step through void (*)() avoids the warning some compilers give for a direct cast between
    // unlike function types.
    return reinterpret_cast<TFunction*>(reinterpret_cast<void (*)()>(found));
}

using TGetDpiForWindow = UINT WINAPI(HWND);
using TAdjustWindowRectExForDpi = BOOL WINAPI(RECT*, DWORD, BOOL, DWORD, UINT);
using TGetSystemMetricsForDpi = int WINAPI(int, UINT);

} // namespace

int DotsPerInchOf(HWND window)
{
    // Looked up on the first call only; a null result is kept as well.
    static auto* const getDpiForWindow = UserFunction<TGetDpiForWindow>("GetDpiForWindow");
    if (getDpiForWindow)
        return static_cast<int>(getDpiForWindow(window));
    // The fallback reads the whole screen's value, whichever monitor the window is on: 96 at 100
    // %, 144 at 150 %.
    HDC screen = GetDC(nullptr);
    const int dotsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dotsPerInch;
}

SIZE OuterSizeFor(SIZE client, DWORD style, DWORD extendedStyle, int dotsPerInch)
{
    static auto* const adjustForDpi
        = UserFunction<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    RECT outer{ 0, 0, client.cx, client.cy };
    // TRUE reserves a menu bar of one row; a menu that wraps needs more height.
    if (adjustForDpi)
        adjustForDpi(&outer, style, TRUE, extendedStyle, static_cast<UINT>(dotsPerInch));
    else
        AdjustWindowRectEx(&outer, style, TRUE, extendedStyle);
    // The frame pushes left and top below zero: a client width of 400 with borders of 8 runs from
    // -8 to 408, giving 416.
    return { outer.right - outer.left, outer.bottom - outer.top };
}

int SystemMetricAt(int index, int dotsPerInch)
{
    static auto* const metricForDpi
        = UserFunction<TGetSystemMetricsForDpi>("GetSystemMetricsForDpi");
    // The fallback ignores dotsPerInch.
    return metricForDpi ? metricForDpi(index, static_cast<UINT>(dotsPerInch))
                        : GetSystemMetrics(index);
}

} // namespace win32
