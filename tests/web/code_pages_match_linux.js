// The code page conversions in a headless Chromium, through the browser's decoders, against the
// Linux build's through glibc: every byte, every two-byte sequence of 932, 936, 949 and 950 and
// every character from U+0080 to U+FFFF in each of Windows' fourteen ANSI code pages
// (tests/platform/code_page_listing.cpp, built for each). They must differ only where glibc's
// table differs from Windows' own, and there the browser reads as Windows does.
//
//   usage: node code_pages_match_linux.js WEB_LISTING_JS PLAYWRIGHT_FOLDER LINUX_LISTING
//
// Prints `skipped: CodePagesMatchLinux: REASON` and exits with 77 when the browser, its driver or
// the Linux listing is missing.
'use strict';

const assert = require('node:assert/strict');
const childProcess = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');

const [webListing, playwrightFolder, linuxListing] = process.argv.slice(2);
const chromiumPath = process.env.KELPO_CHROMIUM || '/usr/bin/chromium';
const SKIPPED = 77;

// (code page, direction, input): [Linux's answer, the browser's], as the Windows build's test
// finds Windows' own: glibc's 1255 leaves CA undefined, Windows reads it as U+05BA.
const KnownDifferences = {
    '1255 read CA': ['-', 'D6BA'],
    '1255 write D6BA': ['-', 'CA'],
};

function answers(listing) {
    const found = new Map();
    for (const line of listing.split('\n')) {
        if (line === '')
            continue;
        const [codePage, direction, given, answer] = line.split(' ');
        found.set(`${codePage} ${direction} ${given}`, answer);
    }
    return found;
}

function skip(reason) {
    console.log(`skipped: CodePagesMatchLinux: ${reason}`);
    process.exit(SKIPPED);
}

async function main() {
    let playwright;
    try {
        playwright = require(path.join(path.resolve(playwrightFolder), 'node_modules',
            'playwright-core'));
    } catch (missing) {
        skip(`playwright-core is not installed in ${playwrightFolder} (scripts/build-web installs it)`);
    }
    if (!fs.existsSync(chromiumPath))
        skip(`no Chromium at ${chromiumPath}`);
    if (!linuxListing || !fs.existsSync(linuxListing))
        skip(`no Linux code_page_listing at '${linuxListing}' (configure with `
            + '-DKELPO_LINUX_CODE_PAGE_LISTING=..., as scripts/build-web does)');

    const linux = answers(childProcess.execFileSync(linuxListing, { maxBuffer: 1 << 30 }).toString());
    const browser = await playwright.chromium.launch({
        executablePath: chromiumPath, args: ['--no-sandbox'] });
    const page = await browser.newPage();
    await page.addScriptTag({ content: fs.readFileSync(webListing, 'utf8') });
    const listed = await page.evaluate(async () => {
        const lines = [];
        await createCodePageListing({ print: (line) => lines.push(line) });
        return lines.join('\n');
    });
    await browser.close();
    const web = answers(listed);

    assert.deepEqual([...web.keys()], [...linux.keys()]);
    assert.equal(linux.size, 986888);
    const differences = {};
    for (const [key, answer] of linux) {
        if (web.get(key) !== answer)
            differences[key] = [answer, web.get(key)];
    }
    assert.deepEqual(differences, KnownDifferences);
    console.log('ok: CodePagesMatchLinux');
}

main().catch((failure) => {
    console.log(failure.stack);
    process.exit(1);
});
