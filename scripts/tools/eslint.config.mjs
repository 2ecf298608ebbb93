// The JavaScript's lint: the faults eslint's recommended rules catch
// (undefined and unused names, unreachable code, duplicate keys...). How the
// code is laid out is prettier's business, not a lint rule's.
import js from '@eslint/js';
import globals from 'globals';

// What the page's own scripts (shell.html, the game's, web/*.js) define for
// one another.
const page = { Module: 'writable', rallyNet: 'readonly', canvas: 'readonly' };

export default [
  js.configs.recommended,
  {
    // Unused arguments stay: a callback's signature says what it is given.
    rules: { 'no-unused-vars': ['error', { args: 'none', caughtErrors: 'none' }] },
  },
  {
    // The page's scripts, loaded in order by shell.html beside the game's.
    files: ['web/*.js'],
    ignores: ['web/sw.js'],
    languageOptions: { sourceType: 'script', globals: { ...globals.browser, ...page } },
  },
  {
    // web/stamp_site.py writes the build's names in place of the two below.
    files: ['web/sw.js'],
    languageOptions: {
      sourceType: 'script',
      globals: { ...globals.serviceworker, BUILD_ID: 'readonly', BUILD_FILES: 'readonly' },
    },
  },
  {
    files: ['web/signal/**/*.js'],
    languageOptions: { sourceType: 'commonjs', globals: { ...globals.node } },
  },
  {
    // Node programs that drive Chromium: what they evaluate in the page uses
    // the page's names.
    files: ['**/*.cjs'],
    languageOptions: {
      sourceType: 'commonjs',
      globals: { ...globals.node, ...globals.browser, ...page },
    },
  },
];
