add_executable(bench_link bench_link.cpp)
target_link_libraries(bench_link PRIVATE tavik_core)
target_compile_definitions(bench_link PRIVATE TAVIK_SIM_BIN="$<TARGET_FILE:tavik-sim>")

add_executable(bench_wire bench_wire.cpp)
target_link_libraries(bench_wire PRIVATE tavik_core)
target_compile_definitions(bench_wire PRIVATE TAVIK_SIM_BIN="$<TARGET_FILE:tavik-sim>")
