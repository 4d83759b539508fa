// Keeps the test binary buildable while tests/unit is empty.
