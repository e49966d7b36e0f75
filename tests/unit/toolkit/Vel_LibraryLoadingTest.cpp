// The slowdown option is published while the toolkit library is loaded, and only then.
#include "Mv_ConnectionDict.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

bool optionPublished() {
    return Mv_ConnectionDict::Singleton()->find("Vel_TestOptions.slowdownTests") != nullptr;
}

TEST(LibraryLoading, TheOptionIsPublishedAtLoadAndWithdrawnAtUnload) {
    ASSERT_FALSE(optionPublished());
    void* library = dlopen(VEL_TOOLKIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(optionPublished());
    ASSERT_EQ(dlclose(library), 0) << dlerror();
    EXPECT_FALSE(optionPublished()) << "the library stayed loaded or left its model behind";
    // And again: a second load publishes afresh.
    library = dlopen(VEL_TOOLKIT_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    EXPECT_TRUE(optionPublished());
    dlclose(library);
}

} // namespace
