# The soundtrack tests link the synthesizer and decode its MP3 with libmpg123.
pkg_check_modules(VELUM_TESTS_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
target_link_libraries(velum_tests_music PRIVATE velum_music PkgConfig::VELUM_TESTS_MPG123)
