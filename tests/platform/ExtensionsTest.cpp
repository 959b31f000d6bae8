// Extension loader on the scripted platform: whole-entry matching, the
// window-system-list-only rule, the requirements' order and messages, and
// the entry points it fetches.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Extensions.h"
#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"
#include "support/FakePlatform.h"

namespace {

// One row of the whole-entry table: a space-separated extension list, which may be null, the name
// to look for, and whether ExtensionListContains should find it.
struct MatchCase {
  const char* List;
  const char* Name;
  bool Found;
};

// The cases cover the first and last entries, prefixes, suffixes, truncations, runs of spaces, and
// empty and null lists. They also show that an empty name is never found, even in a non-empty
// list.
TEST(ExtensionList, WholeEntriesOnly) {
  const MatchCase cases[] = {
      {"GL_A WGL_ARB_pbuffer", "WGL_ARB_pbuffer", true},         // last entry, no trailing space
      {"WGL_ARB_pbuffer GL_A ", "WGL_ARB_pbuffer", true},        // first entry
      {"WGL_ARB_pbufferX", "WGL_ARB_pbuffer", false},            // a prefix is not the name
      {"WGL_ARB_pbufferX WGL_ARB_pbuffer", "WGL_ARB_pbuffer", true},  // a later whole entry counts
      {"X_WGL_ARB_pbuffer", "WGL_ARB_pbuffer", false},           // nor is a suffix
      {"WGL_ARB_pbuf", "WGL_ARB_pbuffer", false},                // nor a truncation
      {"  GL_A   WGL_ARB_pbuffer  ", "WGL_ARB_pbuffer", true},  // runs of spaces
      {"", "WGL_ARB_pbuffer", false},
      {nullptr, "WGL_ARB_pbuffer", false},
      {"GL_A GL_B", "", false},
  };
  for (const MatchCase& c : cases) {
    // A null list is printed as "(null)" because appending a null char pointer to std::string
    // would be undefined. The trace names the list and the name, so each failing EXPECT points at
    // its row.
    SCOPED_TRACE(std::string("list \"") + (c.List ? c.List : "(null)") + "\" name \"" + c.Name + "\"");
    EXPECT_EQ(ExtensionListContains(c.List, c.Name), c.Found);
  }
}

// Either list may be null. A null window-system list means the GL list is searched instead.
struct WindowSystemCase {
  const char* WindowSystem;  // null: the window system has no list
  const char* Gl;
  const char* Name;
  bool Found;
};

// Where the window system has a list, a name only in the GL list does not count.
TEST(ExtensionList, WindowSystemListAloneWhenPresent) {
  // A non-null window-system list, even an empty one, is the only list searched. The GL list is
  // used only when the window-system list is null, and with both lists null nothing is found.
  const WindowSystemCase cases[] = {
      {"GLX_ARB_create_context", "GLX_ARB_multisample GL_ARB_transpose_matrix", "GLX_ARB_multisample", false},
      {"GLX_ARB_create_context", "GLX_ARB_multisample", "GLX_ARB_create_context", true},
      {"", "GLX_ARB_multisample", "GLX_ARB_multisample", false},  // an empty list is still its list
      {nullptr, "GLX_ARB_multisample GL_ARB_transpose_matrix", "GLX_ARB_multisample", true},  // GL stands in
      {nullptr, nullptr, "GLX_ARB_multisample", false},
  };
  for (const WindowSystemCase& c : cases) {
    SCOPED_TRACE(std::string("window system \"") + (c.WindowSystem ? c.WindowSystem : "(null)") + "\" gl \"" +
                 (c.Gl ? c.Gl : "(null)") + "\" name " + c.Name);
    EXPECT_EQ(WindowSystemHasExtension(c.WindowSystem, c.Gl, c.Name), c.Found);
  }
}

// HasGlExtension searches the fake's GlExtensionString with the same whole-entry rule, so
// "GL_ARB_transpose" is not found. With HasGlExtensions false, even a listed name is not found.
TEST(ExtensionList, GlListOnTheFake) {
  FakePlatform fake;
  fake.GlExtensionString = "GL_ARB_multisample GL_ARB_transpose_matrix";
  EXPECT_TRUE(HasGlExtension(fake, "GL_ARB_transpose_matrix"));
  EXPECT_FALSE(HasGlExtension(fake, "GL_ARB_transpose"));
  fake.HasGlExtensions = false;  // no current context
  EXPECT_FALSE(HasGlExtension(fake, "GL_ARB_transpose_matrix"));
}

// The ext pointers and the flag are process-wide and keep their values between tests. Tests that
// check whether a pointer got set clear them first, so each check reflects that test's own load.
void ClearPointers() {
  ext::MultisampleFormats = false;
  ext::glGenFramebuffers = nullptr;
  ext::glDeleteFramebuffers = nullptr;
  ext::glBindFramebuffer = nullptr;
  ext::glFramebufferRenderbuffer = nullptr;
  ext::glCheckFramebufferStatus = nullptr;
  ext::glGenRenderbuffers = nullptr;
  ext::glDeleteRenderbuffers = nullptr;
  ext::glBindRenderbuffer = nullptr;
  ext::glRenderbufferStorage = nullptr;
  ext::glLoadTransposeMatrixfARB = nullptr;
  ext::glLoadTransposeMatrixdARB = nullptr;
  ext::glMultTransposeMatrixfARB = nullptr;
  ext::glMultTransposeMatrixdARB = nullptr;
  ext::glBlendFuncSeparate = nullptr;
}

// A default FakePlatform offers every requirement. The "stale" message shows that a successful
// load empties the message.
TEST(LoadExtensions, AllPresentSetsEveryPointer) {
  ClearPointers();
  FakePlatform fake;
  std::string message = "stale";
  EXPECT_TRUE(LoadExtensions(fake, message));
  EXPECT_EQ(message, "");
  EXPECT_TRUE(ext::MultisampleFormats);
  const void* pointers[] = {
      reinterpret_cast<const void*>(ext::glGenFramebuffers),
      reinterpret_cast<const void*>(ext::glDeleteFramebuffers),
      reinterpret_cast<const void*>(ext::glBindFramebuffer),
      reinterpret_cast<const void*>(ext::glFramebufferRenderbuffer),
      reinterpret_cast<const void*>(ext::glCheckFramebufferStatus),
      reinterpret_cast<const void*>(ext::glGenRenderbuffers),
      reinterpret_cast<const void*>(ext::glDeleteRenderbuffers),
      reinterpret_cast<const void*>(ext::glBindRenderbuffer),
      reinterpret_cast<const void*>(ext::glRenderbufferStorage),
      reinterpret_cast<const void*>(ext::glLoadTransposeMatrixfARB),
      reinterpret_cast<const void*>(ext::glLoadTransposeMatrixdARB),
      reinterpret_cast<const void*>(ext::glMultTransposeMatrixfARB),
      reinterpret_cast<const void*>(ext::glMultTransposeMatrixdARB),
      reinterpret_cast<const void*>(ext::glBlendFuncSeparate),
  };
  for (size_t i = 0; i < sizeof pointers / sizeof pointers[0]; ++i) EXPECT_NE(pointers[i], nullptr) << "pointer " << i;
  // The ARB framebuffer entry is looked up by its plain name exactly once.
  EXPECT_EQ(fake.CountCalls("GetProcAddress glGenFramebuffers"), 1u) << "the ARB names carry no suffix";
}

// Gl is the GL extension list the fake reports. RefusedProc is one entry point the fake will not
// hand out, or null for none. Result and Message are what LoadExtensions must return and leave.
struct RequirementCase {
  const char* Name;
  bool MultisampleOffered;
  const char* Gl;
  const char* RefusedProc;
  bool Result;
  const char* Message;
};

// Lets gtest print a failing parameter by its case name.
void PrintTo(const RequirementCase& c, std::ostream* os) { *os << c.Name; }

class RequirementTest : public testing::TestWithParam<RequirementCase> {};

// Across the cases the requirements are checked in this order: multisample formats, then
// framebuffer objects, reported as "No WGL_ARB_pbuffer", then transpose matrices. Only the first
// one missing is named.
TEST_P(RequirementTest, FirstMissingRequirementNamed) {
  const RequirementCase& c = GetParam();
  FakePlatform fake;
  fake.OffersMultisample = c.MultisampleOffered;
  fake.GlExtensionString = c.Gl;
  if (c.RefusedProc) fake.RefuseProc(c.RefusedProc);
  std::string message;
  EXPECT_EQ(LoadExtensions(fake, message), c.Result);
  EXPECT_EQ(message, c.Message);
}

// ExtGl lists the EXT framebuffer extension instead of the ARB one. "ExtFramebufferObjects" still
// loads, and refusing glRenderbufferStorageEXT fails it, so the EXT-suffixed entries are the ones
// fetched.
constexpr const char* AllGl = "GL_ARB_multisample GL_ARB_framebuffer_object GL_ARB_transpose_matrix";
constexpr const char* ExtGl = "GL_ARB_multisample GL_EXT_framebuffer_object GL_ARB_transpose_matrix";

INSTANTIATE_TEST_SUITE_P(
    Requirements, RequirementTest,
    testing::Values(
        RequirementCase{"AllPresent", true, AllGl, nullptr, true, ""},
        // Multisampled formats are required although this system asks for no samples.
        RequirementCase{"NoMultisampleFormats", false, AllGl, nullptr, false, "No WGL_ARB_multisample"},
        RequirementCase{"NothingReportsMultisampleFirst", false, "", nullptr, false, "No WGL_ARB_multisample"},
        RequirementCase{"NoFramebufferObjects", true, "GL_ARB_multisample GL_ARB_transpose_matrix", nullptr, false,
                        "No WGL_ARB_pbuffer"},
        RequirementCase{"ExtFramebufferObjects", true, ExtGl, nullptr, true, ""},
        RequirementCase{"FramebufferEntryMissing", true, AllGl, "glCheckFramebufferStatus", false,
                        "No WGL_ARB_pbuffer"},
        RequirementCase{"ExtEntryMissing", true, ExtGl, "glRenderbufferStorageEXT", false, "No WGL_ARB_pbuffer"},
        RequirementCase{"NoTransposeMatrix", true, "GL_ARB_multisample GL_ARB_framebuffer_object", nullptr, false,
                        "No GL_ARB_transpose_matrix"},
        RequirementCase{"TransposeEntryMissing", true, AllGl, "glMultTransposeMatrixdARB", false,
                        "No GL_ARB_transpose_matrix"},
        RequirementCase{"TwoMissingReportsFirst", true, "GL_ARB_multisample", nullptr, false, "No WGL_ARB_pbuffer"}),
    [](const testing::TestParamInfo<RequirementCase>& info) { return std::string(info.param.Name); });

// Refusing the first framebuffer entry still leaves glRenderbufferStorage looked up once, so every
// framebuffer entry is fetched before the check. No transpose entry is fetched, so the load stops
// at the first failed requirement.
TEST(LoadExtensions, FetchesEveryFramebufferEntryBeforeTesting) {
  FakePlatform fake;
  fake.RefuseProc("glGenFramebuffers");
  std::string message;
  EXPECT_FALSE(LoadExtensions(fake, message));
  EXPECT_EQ(fake.CountCalls("GetProcAddress glRenderbufferStorage"), 1u);
  EXPECT_EQ(fake.CountCalls("GetProcAddress glLoadTransposeMatrixfARB"), 0u) << "later requirements are not tried";
}

// Separate blend factors are looked up after the requirements and never fail the load.
TEST(LoadExtensions, SeparateBlendFactorsAreOptional) {
  // CoreRefused makes the fake refuse the core glBlendFuncSeparate. ExtLookups is the expected
  // number of lookups of the EXT-suffixed name.
  struct Case {
    const char* Name;
    bool CoreRefused;
    const char* Gl;
    bool Found;
    size_t ExtLookups;  // of glBlendFuncSeparateEXT
  };
  constexpr const char* WithExt =
      "GL_ARB_multisample GL_ARB_framebuffer_object GL_ARB_transpose_matrix GL_EXT_blend_func_separate";
  // When the core entry exists, the EXT name is never looked up. With the core entry refused and
  // GL_EXT_blend_func_separate listed, the EXT name is fetched once and the pointer is set. With
  // neither, the pointer stays null but the load still succeeds with an empty message.
  const Case cases[] = {
      {"core entry point", false, WithExt, true, 0},
      {"extension entry point", true, WithExt, true, 1},
      {"neither", true, AllGl, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // Cleared per case, since an earlier case may have set glBlendFuncSeparate.
    ClearPointers();
    FakePlatform fake;
    fake.GlExtensionString = c.Gl;
    if (c.CoreRefused) fake.RefuseProc("glBlendFuncSeparate");
    std::string message;
    EXPECT_TRUE(LoadExtensions(fake, message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(ext::glBlendFuncSeparate != nullptr, c.Found);
    EXPECT_EQ(fake.CountCalls("GetProcAddress glBlendFuncSeparateEXT"), c.ExtLookups);
  }
}

// --- Render target failures that need no GL ---

TEST(RenderTargetFailure, ContextRefusedPrintsAndKeepsWindowCurrent) {
  FakePlatform fake;
  GLWindow window(fake);
  ASSERT_TRUE(window.Create("NOCTURNE", 1024, 768, 0, false));
  ASSERT_TRUE(window.MakeCurrent());
  // Only the shared-context creation fails; the window and its own context were made before.
  fake.Fail("CreateSharedContext", 12);
  {
    RenderTarget target;
    target.SetWidth(1024);
    target.SetHeight(512);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(target.Create(window, 9728.0f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "createcontext failed\n");
    EXPECT_EQ(fake.CurrentContext(), window.GLContext());
    // Exactly one shared context is asked for, on window1, sharing context1.
    EXPECT_EQ(fake.CallsStartingWith("CreateSharedContext"),
              std::vector<std::string>{"CreateSharedContext window1 sharing context1"});
  }
  window.Close();
  EXPECT_EQ(fake.LiveContexts(), 0u);
}

// A window that was never created makes Create fail without printing anything and without asking
// for a shared context.
TEST(RenderTargetFailure, UnopenedWindowFailsSilently) {
  FakePlatform fake;
  GLWindow window(fake);  // never created
  RenderTarget target;
  target.SetWidth(1024);
  target.SetHeight(512);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(target.Create(window, 9728.0f));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(fake.CountCalls("CreateSharedContext"), 0u);
}

}  // namespace
