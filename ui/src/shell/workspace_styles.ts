// Every style of the component kit, its toasts and date pickers, loaded with the
// workspace. Layered like first_screen_styles.ts, so the rules the first screen already has keep
// their place.
import '@mantine/core/styles.layer.css';
import '@mantine/notifications/styles.layer.css';
import '@mantine/dates/styles.layer.css';
