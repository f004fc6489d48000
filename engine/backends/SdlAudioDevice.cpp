// Filled in by the front-end work.
