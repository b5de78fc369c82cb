// The window's images, read and scaled with the Windows Imaging Component.
#include "win32/window_images.h"

#include "form/window_on_screen.h"

#include <wincodec.h>
#include <wrl/client.h>

namespace win32 {
namespace {

using Microsoft::WRL::ComPtr;

// The macro must expand to comma-separated percentages, and each one needs a resource numbered
// image plus that percentage.
constexpr int ImageScales[] = { KELPO_IMAGE_SCALES };

// The percentage made for the dots per inch, or the one to scale from.
int SourceScale(int dotsPerInch)
{
    // Adding 48, half of 96, rounds to the nearest percent: 144 dots per inch give 150, and 100
    // give 104.
    return form::ImageScaleFor((dotsPerInch * 100 + 48) / 96, ImageScales);
}

// Cross-multiplied so that no rounding hides a mismatch: 150 % fits 144 exactly (14400 on both
// sides), but 104 % does not fit 100 (9984 against 10000).
bool IsMadeFor(int dotsPerInch, int scale) { return scale * 96 == dotsPerInch * 100; }

// The source must already deliver 32 bits per pixel, since nothing is converted here. The caller
// owns the bitmap and frees it with DeleteObject.
HBITMAP BitmapOf(IWICBitmapSource& source)
{
    UINT width = 0;
    UINT height = 0;
    if (FAILED(source.GetSize(&width, &height)))
        return nullptr;
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    format.bmiHeader.biWidth = static_cast<LONG>(width);
    // From the top row down, as the decoder gives the rows.
    format.bmiHeader.biHeight = -static_cast<LONG>(height);
    format.bmiHeader.biPlanes = 1;
    format.bmiHeader.biBitCount = 32;
    format.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &format, DIB_RGB_COLORS, &pixels, nullptr, 0);
    // Four bytes per pixel keep each row a multiple of four bytes, as a DIB requires, so no
    // padding is needed.
    const UINT stride = width * 4;
    if (bitmap
        && FAILED(
            source.CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(pixels)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    return bitmap;
}

} // namespace

// COM must be initialised on the calling thread. The caller owns the bitmap returned.
HBITMAP LoadWindowImage(HINSTANCE instance, int image, int dotsPerInch, SIZE size)
{
    const int scale = SourceScale(dotsPerInch);
    // With an image id of 1000, the 150 % picture is resource 1150, so ids must lie far enough
    // apart for these sums not to collide.
    HRSRC found = FindResourceW(instance, MAKEINTRESOURCEW(image + scale), RT_RCDATA);
    HGLOBAL loaded = found ? LoadResource(instance, found) : nullptr;
    auto* bytes = loaded ? static_cast<BYTE*>(LockResource(loaded)) : nullptr;
    ComPtr<IWICImagingFactory> factory;
    if (!bytes
        || FAILED(CoCreateInstance(
            CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_PPV_ARGS(&factory))))
        return nullptr;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> premultiplied;
    // Each step uses the result of the one before, and the chain stops at the first failure. The
    // stream reads the resource's memory in place.
    if (FAILED(factory->CreateStream(&stream))
        || FAILED(stream->InitializeFromMemory(bytes, SizeofResource(instance, found)))
        || FAILED(factory->CreateDecoderFromStream(
            stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand, &decoder))
        || FAILED(decoder->GetFrame(0, &frame))
        || FAILED(factory->CreateFormatConverter(&premultiplied))
        || FAILED(premultiplied->Initialize(frame.Get(), GUID_WICPixelFormat32bppPBGRA,
            WICBitmapDitherTypeNone, nullptr, 0, WICBitmapPaletteTypeCustom)))
        return nullptr;
    // An exact match keeps the picture's own pixel size and ignores the size passed in.
    if (IsMadeFor(dotsPerInch, scale))
        return BitmapOf(*premultiplied.Get());
    // Scaled after premultiplying, so that the colours of transparent pixels do not bleed in.
    ComPtr<IWICBitmapScaler> scaler;
    if (FAILED(factory->CreateBitmapScaler(&scaler))
        || FAILED(scaler->Initialize(premultiplied.Get(), static_cast<UINT>(size.cx),
            static_cast<UINT>(size.cy), WICBitmapInterpolationModeFant)))
        return nullptr;
    // Copying the pixels pulls them through scaler, converter and decoder, so all of these must
    // still be alive here.
    return BitmapOf(*scaler.Get());
}

} // namespace win32
