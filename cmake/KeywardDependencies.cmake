# Third-party libraries, all from Debian 12 packages (scripts/install-deps).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(OpenSSL 3 REQUIRED)
find_package(CURL REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
pkg_check_modules(P11KIT REQUIRED IMPORTED_TARGET p11-kit-1)

# gSOAP's flags change the layout of struct soap: every file that includes stdsoap2.h must use them.
pkg_check_modules(GSOAP REQUIRED IMPORTED_TARGET gsoapssl++)
find_program(SOAPCPP2 soapcpp2 REQUIRED)

# Only the Cryptoki header is wanted from p11-kit, not its library.
add_library(kw_pkcs11_headers INTERFACE)
target_include_directories(kw_pkcs11_headers INTERFACE ${P11KIT_INCLUDE_DIRS})
