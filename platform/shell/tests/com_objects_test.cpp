// The shell's COM objects over real files: creation rules, interfaces,
// saving, loading, resolving moved targets, and an outside reader of what
// they write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/shell/com.h"

namespace {

namespace sh = platform::shell;

std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ComObjects : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/rbcomXXXXXX";
        folder_ = mkdtemp(tmpl);
        ASSERT_EQ(sh::CoInitialize(nullptr), sh::S_OK);
        EXPECT_EQ(sh::CoInitialize(nullptr), sh::S_FALSE);
        sh::CoUninitialize();
    }
    void TearDown() override {
        sh::CoUninitialize();
        EXPECT_EQ(sh::LiveComObjects(), 0u);
        std::system(("rm -rf " + folder_).c_str());
    }
    std::string Path(const std::string& name) const { return folder_ + "/" + name; }
    void Touch(const std::string& name) const { std::ofstream(Path(name)) << "x"; }

    template <typename I>
    I* Make(const sh::GUID& clsid, const sh::GUID& iid) {
        void* p = nullptr;
        EXPECT_EQ(sh::CoCreateInstance(clsid, nullptr, sh::CLSCTX_INPROC_SERVER, iid, &p), sh::S_OK);
        return static_cast<I*>(p);
    }
    std::string folder_;
};

TEST(ComRuntime, NothingIsMadeBeforeInitialisation) {
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(sh::CoCreateInstance(sh::CLSID_ShellLink, nullptr, sh::CLSCTX_INPROC_SERVER, sh::IID_IShellLinkA, &p),
              sh::CO_E_NOTINITIALIZED);
    EXPECT_EQ(p, nullptr);
}

TEST_F(ComObjects, ClassesAndInterfaces) {
    void* p = nullptr;
    const sh::GUID unknown = {0x12345678, 0, 0, {0}};
    EXPECT_EQ(sh::CoCreateInstance(unknown, nullptr, sh::CLSCTX_INPROC_SERVER, sh::IID_IUnknown, &p), sh::REGDB_E_CLASSNOTREG);
    auto* link = Make<sh::IShellLinkA>(sh::CLSID_ShellLink, sh::IID_IShellLinkA);
    EXPECT_EQ(link->QueryInterface(sh::IID_IUniformResourceLocatorA, &p), sh::E_NOINTERFACE);
    sh::IPersistFile* file = nullptr;
    ASSERT_EQ(link->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file)), sh::S_OK);
    sh::GUID clsid{};
    file->GetClassID(&clsid);
    EXPECT_TRUE(clsid == sh::CLSID_ShellLink);
    file->Release();
    link->Release();
}

TEST_F(ComObjects, ALinkSavedLoadsAndResolves) {
    Touch("target.txt");
    auto* link = Make<sh::IShellLinkA>(sh::CLSID_ShellLink, sh::IID_IShellLinkA);
    sh::IPersistFile* file = nullptr;
    link->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    EXPECT_EQ(link->SetPath(Path("target.txt").c_str()), sh::S_OK);
    EXPECT_EQ(link->SetPath(std::string(300, 'x').c_str()), sh::E_INVALIDARG);  // more than a link holds
    link->SetArguments("-a");
    link->SetShowCmd(sh::SW_SHOWMAXIMIZED);
    EXPECT_EQ(file->Save(Wide(Path("a.lnk")).c_str(), 1), sh::S_OK);
    EXPECT_EQ(file->Save(Wide(Path("none/a.lnk")).c_str(), 1), sh::HResultFromWin32(3));
    file->Release();
    link->Release();

    auto* again = Make<sh::IShellLinkA>(sh::CLSID_ShellLink, sh::IID_IShellLinkA);
    again->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    EXPECT_EQ(file->Load(Wide(Path("missing.lnk")).c_str(), sh::STGM_READ), sh::HResultFromWin32(2));
    Touch("garbage.lnk");
    EXPECT_EQ(file->Load(Wide(Path("garbage.lnk")).c_str(), sh::STGM_READ), sh::E_FAIL);
    ASSERT_EQ(file->Load(Wide(Path("a.lnk")).c_str(), sh::STGM_READ), sh::S_OK);
    EXPECT_EQ(again->Resolve(0, sh::SLR_NO_UI | sh::SLR_NOSEARCH), sh::S_OK);
    char buffer[260];
    EXPECT_EQ(again->GetPath(buffer, sizeof buffer, nullptr, sh::SLGP_SHORTPATH), sh::S_OK);
    EXPECT_EQ(std::string(buffer), Path("target.txt"));
    char small[8];
    EXPECT_FALSE(sh::Succeeded(again->GetPath(small, sizeof small, nullptr, 0)));
    int show = 0;
    again->GetShowCmd(&show);
    EXPECT_EQ(show, sh::SW_SHOWMAXIMIZED);
    file->Release();
    again->Release();
}

TEST_F(ComObjects, AMovedTargetIsFoundBesideItsLinkUnlessSearchIsOff) {
    mkdir(Path("old").c_str(), 0700);
    Touch("old/moved.txt");
    auto* link = Make<sh::IShellLinkA>(sh::CLSID_ShellLink, sh::IID_IShellLinkA);
    sh::IPersistFile* file = nullptr;
    link->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    link->SetPath(Path("old/moved.txt").c_str());
    file->Save(Wide(Path("m.lnk")).c_str(), 1);
    file->Release();
    link->Release();
    std::rename(Path("old/moved.txt").c_str(), Path("moved.txt").c_str());

    auto* again = Make<sh::IShellLinkA>(sh::CLSID_ShellLink, sh::IID_IShellLinkA);
    again->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    file->Load(Wide(Path("m.lnk")).c_str(), sh::STGM_READ);
    EXPECT_EQ(again->Resolve(0, sh::SLR_NO_UI | sh::SLR_NOSEARCH), sh::HResultFromWin32(2));
    EXPECT_EQ(again->Resolve(0, sh::SLR_NO_UI | sh::SLR_ANY_MATCH), sh::S_OK);
    char buffer[260];
    again->GetPath(buffer, sizeof buffer, nullptr, 0);
    EXPECT_EQ(std::string(buffer), Path("moved.txt"));
    file->Release();
    again->Release();
}

TEST_F(ComObjects, AnInternetShortcutNeedsAUrlAndKeepsWhatItLoaded) {
    auto* url = Make<sh::IUniformResourceLocatorA>(sh::CLSID_InternetShortcut, sh::IID_IUniformResourceLocatorA);
    sh::IPersistFile* file = nullptr;
    url->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    EXPECT_EQ(url->SetURL("", 0), sh::E_INVALIDARG);
    EXPECT_EQ(file->Save(Wide(Path("a.url")).c_str(), 0), sh::E_FAIL);
    file->Release();
    url->Release();

    std::ofstream(Path("b.url")) << "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\nExtra=kept\r\n[Other]\r\nK=V\r\n";
    url = Make<sh::IUniformResourceLocatorA>(sh::CLSID_InternetShortcut, sh::IID_IUniformResourceLocatorA);
    sh::IShellLinkA* shell = nullptr;
    url->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    url->QueryInterface(sh::IID_IShellLinkA, reinterpret_cast<void**>(&shell));
    ASSERT_EQ(file->Load(Wide(Path("b.url")).c_str(), sh::STGM_READ), sh::S_OK);
    EXPECT_EQ(shell->SetIconLocation("/icons/a.ico", 4), sh::S_OK);
    EXPECT_EQ(file->Save(nullptr, 1), sh::S_OK);
    char* text = nullptr;
    url->GetURL(&text);
    EXPECT_STREQ(text, "http://127.0.0.1/");
    sh::CoTaskMemFree(text);
    shell->Release();
    file->Release();
    url->Release();
    std::ifstream in(Path("b.url"), std::ios::binary);
    const std::string saved((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(saved,
              "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\nExtra=kept\r\nIconFile=C:\\icons\\a.ico\r\nIconIndex=4\r\n"
              "[Other]\r\nK=V\r\n");
}

TEST_F(ComObjects, TextALinkCannotHoldIsRefused) {
    auto* link = Make<sh::IShellLinkA>(sh::CLSID_ShellLink, sh::IID_IShellLinkA);
    sh::IPersistFile* file = nullptr;
    link->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    const std::string longest(0xFFFF, 'd');
    EXPECT_EQ(link->SetDescription(longest.c_str()), sh::S_OK);
    EXPECT_EQ(link->SetArguments((longest + "a").c_str()), sh::E_INVALIDARG);
    EXPECT_EQ(link->SetWorkingDirectory(("/" + longest).c_str()), sh::E_INVALIDARG);
    EXPECT_EQ(link->SetIconLocation(("/" + longest).c_str(), 1), sh::E_INVALIDARG);
    link->SetPath(Path("t").c_str());
    ASSERT_EQ(file->Save(Wide(Path("long.lnk")).c_str(), 1), sh::S_OK);
    ASSERT_EQ(file->Load(Wide(Path("long.lnk")).c_str(), sh::STGM_READ), sh::S_OK);
    std::string back(0x10000 + 1, '\0');
    EXPECT_EQ(link->GetDescription(back.data(), static_cast<int>(back.size())), sh::S_OK);
    EXPECT_EQ(back.c_str(), longest);
    char args[4] = "?";
    link->GetArguments(args, sizeof args);
    EXPECT_STREQ(args, "");
    file->Release();
    link->Release();
}

TEST_F(ComObjects, AnInternetShortcutValueIsOneLine) {
    auto* url = Make<sh::IUniformResourceLocatorA>(sh::CLSID_InternetShortcut, sh::IID_IUniformResourceLocatorA);
    sh::IShellLinkA* shell = nullptr;
    sh::IPersistFile* file = nullptr;
    url->QueryInterface(sh::IID_IShellLinkA, reinterpret_cast<void**>(&shell));
    url->QueryInterface(sh::IID_IPersistFile, reinterpret_cast<void**>(&file));
    EXPECT_EQ(url->SetURL("http://127.0.0.1/", 0), sh::S_OK);
    EXPECT_EQ(url->SetURL("http://127.0.0.1/\r\nIconFile=C:\\evil.ico", 0), sh::E_INVALIDARG);
    EXPECT_EQ(shell->SetWorkingDirectory("/tmp\nURL=file:///etc/passwd"), sh::E_INVALIDARG);
    EXPECT_EQ(shell->SetIconLocation("/a.ico\r", 1), sh::E_INVALIDARG);
    ASSERT_EQ(file->Save(Wide(Path("one.url")).c_str(), 0), sh::S_OK);
    std::ifstream in(Path("one.url"), std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "[InternetShortcut]\r\nURL=http://127.0.0.1/\r\n");
    file->Release();
    shell->Release();
    url->Release();
}

}  // namespace
