// Extension loader on the scripted platform: whole-entry matching, the
// window-system-string-only rule, the requirements' order and messages, and
// the entry points it fetches.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/Extensions.h"
#include "platform/FakePlatform.h"
#include "platform/GLWindow.h"
#include "platform/RenderTarget.h"

namespace {

struct MatchCase {
  const char* List;
  const char* Name;
  bool Found;
};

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
    SCOPED_TRACE(std::string("list \"") + (c.List ? c.List : "(null)") + "\" name \"" + c.Name + "\"");
    EXPECT_EQ(ExtensionListContains(c.List, c.Name), c.Found);
  }
}

TEST(ExtensionList, WindowSystemStringAloneWhenPresent) {
  FakePlatform fake;
  fake.WindowSystemExtensionString = "GLX_ARB_create_context";
  fake.GlExtensionString = "GLX_ARB_multisample GL_ARB_transpose_matrix";
  EXPECT_FALSE(HasWglExtension(fake, "GLX_ARB_multisample")) << "a name only in the GL string is not found";
  EXPECT_TRUE(HasWglExtension(fake, "GLX_ARB_create_context"));

  fake.HasWindowSystemExtensions = false;  // no window-system string: the GL one stands in
  EXPECT_TRUE(HasWglExtension(fake, "GLX_ARB_multisample"));
  fake.HasGlExtensions = false;
  EXPECT_FALSE(HasWglExtension(fake, "GLX_ARB_multisample"));
  EXPECT_FALSE(HasGlExtension(fake, "GL_ARB_transpose_matrix"));
}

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
  EXPECT_EQ(fake.CountCalls("GetProcAddress glGenFramebuffers"), 1u) << "the ARB names carry no suffix";
}

struct RequirementCase {
  const char* Name;
  const char* MultisampleName;  // null: EGL, whose multisample name is the GL one
  const char* WindowSystem;
  const char* Gl;
  const char* RefusedProc;
  bool Result;
  const char* Message;
};

void PrintTo(const RequirementCase& c, std::ostream* os) { *os << c.Name; }

class RequirementTest : public testing::TestWithParam<RequirementCase> {};

TEST_P(RequirementTest, FirstMissingRequirementNamed) {
  const RequirementCase& c = GetParam();
  FakePlatform fake;
  fake.MultisampleName = c.MultisampleName;
  fake.WindowSystemExtensionString = c.WindowSystem;
  fake.GlExtensionString = c.Gl;
  if (c.RefusedProc) fake.RefuseProc(c.RefusedProc);
  std::string message;
  EXPECT_EQ(LoadExtensions(fake, message), c.Result);
  EXPECT_EQ(message, c.Message);
}

constexpr const char* Glx = "GLX_ARB_create_context GLX_ARB_multisample";
constexpr const char* Egl = "EGL_KHR_create_context EGL_KHR_surfaceless_context";
constexpr const char* AllGl = "GL_ARB_multisample GL_ARB_framebuffer_object GL_ARB_transpose_matrix";

INSTANTIATE_TEST_SUITE_P(
    Requirements, RequirementTest,
    testing::Values(
        RequirementCase{"AllPresentGlx", "GLX_ARB_multisample", Glx, AllGl, nullptr, true, ""},
        RequirementCase{"AllPresentEgl", nullptr, Egl, AllGl, nullptr, true, ""},
        // Multisample is required although this system asks for no samples.
        RequirementCase{"NoGlxMultisample", "GLX_ARB_multisample", "GLX_ARB_create_context", AllGl, nullptr, false,
                        "No WGL_ARB_multisample"},
        RequirementCase{"NoGlMultisampleUnderEgl", nullptr, "GL_ARB_multisample",
                        "GL_ARB_framebuffer_object GL_ARB_transpose_matrix", nullptr, false, "No WGL_ARB_multisample"},
        RequirementCase{"NoFramebufferObjects", "GLX_ARB_multisample", Glx,
                        "GL_ARB_multisample GL_ARB_transpose_matrix", nullptr, false, "No WGL_ARB_pbuffer"},
        RequirementCase{"ExtFramebufferObjects", "GLX_ARB_multisample", Glx,
                        "GL_ARB_multisample GL_EXT_framebuffer_object GL_ARB_transpose_matrix", nullptr, true, ""},
        RequirementCase{"FramebufferEntryMissing", "GLX_ARB_multisample", Glx, AllGl, "glCheckFramebufferStatus", false,
                        "No WGL_ARB_pbuffer"},
        RequirementCase{"ExtEntryMissing", "GLX_ARB_multisample", Glx,
                        "GL_ARB_multisample GL_EXT_framebuffer_object GL_ARB_transpose_matrix",
                        "glRenderbufferStorageEXT", false, "No WGL_ARB_pbuffer"},
        RequirementCase{"NoTransposeMatrix", "GLX_ARB_multisample", Glx,
                        "GL_ARB_multisample GL_ARB_framebuffer_object", nullptr, false, "No GL_ARB_transpose_matrix"},
        // The transpose test reads the GL string only.
        RequirementCase{"TransposeOnlyInWindowSystemString", "GLX_ARB_multisample",
                        "GLX_ARB_multisample GL_ARB_transpose_matrix", "GL_ARB_multisample GL_ARB_framebuffer_object",
                        nullptr, false, "No GL_ARB_transpose_matrix"},
        RequirementCase{"TransposeEntryMissing", "GLX_ARB_multisample", Glx, AllGl, "glMultTransposeMatrixdARB", false,
                        "No GL_ARB_transpose_matrix"},
        // Without a GL string the multisample test still passes on the GLX string.
        RequirementCase{"TwoMissingReportsFirst", "GLX_ARB_multisample", Glx, "GL_ARB_multisample", nullptr, false,
                        "No WGL_ARB_pbuffer"}),
    [](const testing::TestParamInfo<RequirementCase>& info) { return std::string(info.param.Name); });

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
  struct Case {
    const char* Name;
    bool CoreRefused;
    const char* Gl;
    bool Found;
    size_t ExtLookups;  // of glBlendFuncSeparateEXT
  };
  constexpr const char* WithExt =
      "GL_ARB_multisample GL_ARB_framebuffer_object GL_ARB_transpose_matrix GL_EXT_blend_func_separate";
  const Case cases[] = {
      {"core entry point", false, WithExt, true, 0},
      {"extension entry point", true, WithExt, true, 1},
      {"neither", true, AllGl, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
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
  ASSERT_TRUE(window.Create(nullptr, nullptr, "NOCTURNE", 0, 0, 1024, 768, 0, false));
  ASSERT_TRUE(window.MakeCurrent());
  fake.Fail("CreateSharedContext", 12);
  {
    RenderTarget target;
    target.SetWidth(1024);
    target.SetHeight(512);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(target.Create(window, 9728.0f));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "createcontext failed\n");
    EXPECT_EQ(fake.CurrentContext(), window.GetGLContext());
    EXPECT_EQ(fake.CallsStartingWith("CreateSharedContext"), std::vector<std::string>{"CreateSharedContext dc1 sharing context1"});
  }
  window.Close();
  EXPECT_EQ(fake.LiveContexts(), 0u);
}

TEST(RenderTargetFailure, NoWindowDeviceContextFailsSilently) {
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
