# The world computes in the x87 80-bit extended format. Refuse any target on
# which long double is something else, rather than silently losing precision.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"\");
int main() { return 0; }
" KESTROVANE_HAS_X87_EXTENDED)
if(NOT KESTROVANE_HAS_X87_EXTENDED)
    message(FATAL_ERROR
        "Kestrovane needs long double to be the x87 80-bit extended format "
        "(64-bit significand), as GCC provides on x86-64. This target's long "
        "double has another format.")
endif()
