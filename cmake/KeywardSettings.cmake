# Installation values that the build needs as well as the program: the shared triple-DES key enciphers
# the language files at build time and must match the settings the program reads at run time.
set(KW_DES3_KEY_HALF1 "Zk7#qW2p" CACHE STRING "First half (K1) of the shared triple-DES key, 8 ASCII characters")
set(KW_DES3_KEY_HALF2 "m9$Rt4Lx" CACHE STRING "Second half (K2) of the shared triple-DES key, 8 ASCII characters")
foreach(half KW_DES3_KEY_HALF1 KW_DES3_KEY_HALF2)
  string(LENGTH "${${half}}" len)
  if(NOT len EQUAL 8)
    message(FATAL_ERROR "${half} must be 8 characters long")
  endif()
endforeach()
