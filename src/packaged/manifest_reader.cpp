/*
 * Reads the Properties texts of a package manifest with XmlLite and resolves texts that are
 * resource references. read_manifest walks the document node by node, keeping a stack of open
 * element names. It appends text only while that stack is exactly Package, Properties and one
 * field. A failure to open, read or parse gives none. resolve_manifest_text asks
 * indirect_resource_source for the indirect-string form and lets SHLoadIndirectString load it, and
 * plain texts pass through unchanged.
 */
#include "packaged/manifest_reader.h"

#include <windows.h>

#include <shlwapi.h>
#include <xmllite.h>

#include <vector>

#include "packaged/resource_reference.h"
#include "platform/com.h"
#include "platform/unique_handle.h"
#include "platform/wide.h"

namespace pimbel::packaged {

namespace {

using CreateXmlReaderFunction = HRESULT(WINAPI*)(REFIID, void**, IMalloc*);

// XmlLite has no import library in the toolchain; the system copy is loaded by its full name.
CreateXmlReaderFunction create_xml_reader() {
    // Static, so the load is tried once per process and the module is kept for its lifetime. A
    // failed load stays null, and every later call returns nullptr. LOAD_LIBRARY_SEARCH_SYSTEM32
    // limits the search to the system folder.
    static const platform::unique_hmodule module{
        LoadLibraryExW(L"xmllite.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32)};
    if (!module) {
        return nullptr;
    }
    return reinterpret_cast<CreateXmlReaderFunction>(
        reinterpret_cast<void*>(GetProcAddress(module.get(), "CreateXmlReader")));
}

} // namespace

std::optional<ManifestFields> read_manifest(const std::wstring& path) {
    const CreateXmlReaderFunction create = create_xml_reader();
    if (create == nullptr) {
        return std::nullopt;
    }
    platform::com_ptr<IStream> stream;
    // Read-only, and other writers are denied while the stream is open.
    if (FAILED(SHCreateStreamOnFileEx(path.c_str(), STGM_READ | STGM_SHARE_DENY_WRITE, FILE_ATTRIBUTE_NORMAL,
                                      FALSE, nullptr, stream.put()))) {
        return std::nullopt;
    }
    platform::com_ptr<IXmlReader> reader;
    // With DTD processing prohibited, a manifest that carries a DTD makes a read fail, and the
    // answer is none.
    if (FAILED(create(__uuidof(IXmlReader), reinterpret_cast<void**>(reader.put()), nullptr)) ||
        FAILED(reader->SetProperty(XmlReaderProperty_DtdProcessing, DtdProcessing_Prohibit)) ||
        FAILED(reader->SetInput(stream.get()))) {
        return std::nullopt;
    }
    ManifestFields fields;
    // Local names of the open elements, so that only /Package/Properties/<field> is read.
    std::vector<std::wstring> open;
    XmlNodeType type = XmlNodeType_None;
    HRESULT hr = S_OK;
    // Read gives S_OK for each node and a non-failure code at the end of input. A failure code
    // also ends the loop and is checked after it.
    while ((hr = reader->Read(&type)) == S_OK) {
        if (type == XmlNodeType_Element) {
            const wchar_t* name = nullptr;
            UINT length = 0;
            if (FAILED(reader->GetLocalName(&name, &length))) {
                return std::nullopt;
            }
            // An empty element such as <Logo/> gets no end-element node, so pushing it would leave
            // the stack one level too deep for every later node.
            if (!reader->IsEmptyElement()) {
                open.emplace_back(name, length);
            }
        } else if (type == XmlNodeType_EndElement) {
            if (!open.empty()) {
                open.pop_back();
            }
        } else if ((type == XmlNodeType_Text || type == XmlNodeType_CDATA) && open.size() == 3 &&
                   open[0] == L"Package" && open[1] == L"Properties") {
            const wchar_t* value = nullptr;
            UINT length = 0;
            if (FAILED(reader->GetValue(&value, &length))) {
                return std::nullopt;
            }
            const std::string text = platform::from_wide(std::wstring(value, length));
            if (open[2] == L"DisplayName") {
                // Texts are appended because one field's text can arrive as several text and CDATA
                // nodes; they are joined in document order.
                fields.display_name += text;
            } else if (open[2] == L"PublisherDisplayName") {
                fields.publisher_display_name += text;
            } else if (open[2] == L"Logo") {
                fields.logo += text;
            }
        }
    }
    // Tells a malformed document apart from a normal end of input.
    if (FAILED(hr)) {
        return std::nullopt;
    }
    return fields;
}

std::string resolve_manifest_text(const std::string& full_name, const std::string& package_name,
                                  const std::string& text) {
    const auto source = indirect_resource_source(full_name, package_name, text);
    if (!source) {
        // A reference that yields no source, such as "ms-resource:" with no key, gives empty text
        // rather than the raw reference.
        return is_resource_reference(text) ? std::string() : text;
    }
    // SHLoadIndirectString writes into this buffer of 1024 wide characters, whose size is passed
    // along.
    std::vector<wchar_t> buffer(1024);
    if (FAILED(SHLoadIndirectString(platform::to_wide(*source).c_str(), buffer.data(),
                                    static_cast<UINT>(buffer.size()), nullptr))) {
        return {};
    }
    return platform::from_wide(buffer.data());
}

} // namespace pimbel::packaged
