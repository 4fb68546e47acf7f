#pragma once

// <windows.h> comes first: the other Win32 headers use its types.
// clang-format off
#include <windows.h>
#include <aclapi.h>
#include <sddl.h>
// clang-format on

#include <ostream>
#include <string>
#include <vector>

namespace zemora::platform::test {

inline std::string sidText(PSID sid) {
    wchar_t* text = nullptr;
    if (sid == nullptr || !ConvertSidToStringSidW(sid, &text)) {
        return "(none)";
    }
    std::string narrow;
    for (const wchar_t* c = text; *c != L'\0'; ++c) {
        narrow.push_back(static_cast<char>(*c));  // SID strings are plain ASCII
    }
    LocalFree(text);
    return narrow;
}

// One access-control entry in a form that compares and prints well. Generic rights are
// mapped to file rights, since the system stores a descriptor's GA/GRGW either as given or
// already mapped, depending on the object.
struct AclEntry {
    int type;
    int flags;
    ACCESS_MASK mask;
    std::string sid;

    friend bool operator==(const AclEntry&, const AclEntry&) = default;
    friend void PrintTo(const AclEntry& entry, std::ostream* out) {
        *out << "{type " << entry.type << ", flags 0x" << std::hex << entry.flags << ", mask 0x"
             << entry.mask << std::dec << ", " << entry.sid << "}";
    }
};

inline std::vector<AclEntry> entriesOf(PACL acl) {
    std::vector<AclEntry> entries;
    if (acl == nullptr) {
        return entries;
    }
    GENERIC_MAPPING fileMapping{FILE_GENERIC_READ, FILE_GENERIC_WRITE, FILE_GENERIC_EXECUTE,
                                FILE_ALL_ACCESS};
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* ace = nullptr;
        if (!GetAce(acl, i, &ace)) {
            break;
        }
        const auto* header = static_cast<ACE_HEADER*>(ace);
        // Allowed and denied entries share this layout.
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
        ACCESS_MASK mask = allowed->Mask;
        MapGenericMask(&mask, &fileMapping);
        entries.push_back(AclEntry{header->AceType, header->AceFlags, mask,
                                   sidText(reinterpret_cast<PSID>(&allowed->SidStart))});
    }
    return entries;
}

// The entries of the DACL that an SDDL text describes.
inline std::vector<AclEntry> entriesOfSddl(const std::wstring& sddl) {
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (!ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1,
                                                              &descriptor, nullptr)) {
        return {};
    }
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    auto entries = entriesOf(dacl);
    LocalFree(descriptor);
    return entries;
}

// A security descriptor read back from an object, freed with it.
struct ReadBack {
    DWORD status = ERROR_SUCCESS;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    PSID owner = nullptr;
    PACL dacl = nullptr;

    ReadBack() = default;
    ReadBack(const ReadBack&) = delete;
    ReadBack& operator=(const ReadBack&) = delete;
    ~ReadBack() {
        if (descriptor != nullptr) {
            LocalFree(descriptor);
        }
    }

    bool daclProtected() const {
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        GetSecurityDescriptorControl(descriptor, &control, &revision);
        return (control & SE_DACL_PROTECTED) != 0;
    }
};

inline void readSecurity(HANDLE object, SE_OBJECT_TYPE type, ReadBack& out) {
    out.status =
        GetSecurityInfo(object, type, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                        &out.owner, nullptr, &out.dacl, nullptr, &out.descriptor);
}

inline void readSecurity(const std::wstring& path, ReadBack& out) {
    out.status = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT,
                                       OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                       &out.owner, nullptr, &out.dacl, nullptr, &out.descriptor);
}

// Whether files in dir keep the security descriptor they are given. NTFS does; Wine (8.0)
// keeps none and shows one derived from the Unix mode bits, so what a test sets on a file
// cannot be read back there.
inline bool fileSystemKeepsDescriptors(const std::wstring& dir) {
    const std::wstring probe = dir + L"\\descriptor-probe";
    HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    const std::wstring sddl = L"D:P(A;;FA;;;SY)";
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl.c_str(), SDDL_REVISION_1, &descriptor,
                                                         nullptr);
    BOOL present = FALSE;
    BOOL defaulted = FALSE;
    PACL dacl = nullptr;
    GetSecurityDescriptorDacl(descriptor, &present, &dacl, &defaulted);
    SetNamedSecurityInfoW(const_cast<wchar_t*>(probe.c_str()), SE_FILE_OBJECT,
                          DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr,
                          nullptr, dacl, nullptr);
    LocalFree(descriptor);
    ReadBack readBack;
    readSecurity(probe, readBack);
    const bool kept =
        readBack.status == ERROR_SUCCESS && entriesOf(readBack.dacl) == entriesOfSddl(sddl);
    DeleteFileW(probe.c_str());
    return kept;
}

}  // namespace zemora::platform::test
