# The soundtrack tests link the synthesizer and decode its MP3 with libmpg123; the score is checked
# against the show's own schedule (shell) and the tutti part's flashes (effects).
pkg_check_modules(VELUM_TESTS_MPG123 REQUIRED IMPORTED_TARGET libmpg123)
velum_use_layer(velum_tests_music shell)
target_link_libraries(velum_tests_music PRIVATE velum_music PkgConfig::VELUM_TESTS_MPG123)
