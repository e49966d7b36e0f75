# Warnings are errors in our own code; Qt's and Boost's headers come in as system headers.
function(vel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()
