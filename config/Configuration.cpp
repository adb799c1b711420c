#include "config/Configuration.h"

namespace {

// Left on the main window for other processes to read (window properties
// and global atoms live outside the process): how often the sheet was asked
// for, and an atom holding the caption it was asked for with.
constexpr wchar_t kRequestsProperty[] = L"Lumidor.ConfigurationRequests";
constexpr wchar_t kCaptionProperty[] = L"Lumidor.ConfigurationCaption";

}  // namespace

// Placeholder until the configuration sheet exists: opening it returns at
// once and only notes the request on the main window.
void RunConfigurationSheet(HWND main, const std::wstring& caption) {
    if (!main) return;
    const UINT_PTR requests = reinterpret_cast<UINT_PTR>(::GetPropW(main, kRequestsProperty)) + 1;
    ::SetPropW(main, kRequestsProperty, reinterpret_cast<HANDLE>(requests));
    const ATOM previous = static_cast<ATOM>(reinterpret_cast<UINT_PTR>(::GetPropW(main, kCaptionProperty)));
    const ATOM atom = ::GlobalAddAtomW(caption.c_str());
    ::SetPropW(main, kCaptionProperty, reinterpret_cast<HANDLE>(static_cast<UINT_PTR>(atom)));
    if (previous) ::GlobalDeleteAtom(previous);
}
