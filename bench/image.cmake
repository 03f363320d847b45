add_executable(bench_image bench_image.cpp)
target_link_libraries(bench_image PRIVATE tavik_core)
